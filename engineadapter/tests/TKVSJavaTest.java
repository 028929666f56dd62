package quorv.connect;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;

import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.HashMap;
import java.util.Map;
import org.junit.BeforeClass;
import org.junit.Test;

/**
 * The Java layer of the routing server over the real routing stack: places looked up, Chicago-Dallas built and
 * calculated, its state report, legs, segments and HTML report read, each figure compared with what the C interface
 * gives for the same trip (a C program run beside the test prints those), and every native method called with its
 * main path and an error.
 */
public class TKVSJavaTest {
    static final TKVSJava tkvs = new TKVSJava();
    static int server;
    static Map<String, String> reference = new HashMap<>();

    @BeforeClass
    public static void openAndReadTheCInterfacesFigures() throws Exception {
        server = tkvs.OpenServer(7, 9);
        assertEquals("the arguments are ignored", 10000, server);
        String library = System.getProperty("java.library.path") + "/libTKVSRV32.so";
        Process process = new ProcessBuilder(System.getenv("TKVS_REFERENCE"), library).start();
        try (BufferedReader in = new BufferedReader(new InputStreamReader(process.getInputStream()))) {
            for (String line; (line = in.readLine()) != null;) {
                int at = line.indexOf('=');
                reference.put(line.substring(0, at), line.substring(at + 1));
            }
        }
        assertEquals(0, process.waitFor());
    }

    static long chicagoDallas() {
        long trip = tkvs.NewTrip(server);
        assertTrue(trip > 0);
        assertEquals(1, tkvs.AddStop(trip, "Chicago, IL"));
        assertEquals(1, tkvs.AddStop(trip, "Dallas, TX"));
        return trip;
    }

    static int ref(String key) {
        return Integer.parseInt(reference.get(key));
    }

    @Test
    public void aTripGivesTheCInterfacesFigures() {
        long trip = chicagoDallas();
        assertEquals(ref("calculate"), tkvs.Calculate(trip));
        assertEquals(ref("duration"), tkvs.GetDuration(trip));
        assertEquals(ref("legs"), tkvs.NumLegs(trip));
        assertEquals(2, tkvs.NumStops(trip));
        int lines = tkvs.NumRptLines(trip, 1);
        assertEquals(ref("lines"), lines);
        StringBuffer line = new StringBuffer("old text");
        for (int i = 0; i < lines; ++i) {
            tkvs.GetRptLine(trip, 1, i, line);
            assertEquals("line " + i, reference.get("line" + i), line.toString());
        }
        assertEquals(ref("reportBytes"), tkvs.NumRptBytes(trip, 1));
        StringBuffer report = new StringBuffer();
        assertTrue(tkvs.GetRpt(trip, 1, report) > 0);
        assertTrue(report.toString().contains(reference.get("line0")));
        assertEquals(ref("htmlBytes"), tkvs.NumHTMLRptBytes(trip, 0));
        StringBuffer html = new StringBuffer();
        assertTrue(tkvs.GetHTMLRpt(trip, 0, html) > 0);
        assertEquals(html.toString().substring(0, Math.min(80, html.length())), ref("htmlBytes") - 1, html.length());

        assertEquals(ref("segments"), tkvs.GetNumSegments(trip));
        TKVSSegment segment = new TKVSSegment();
        assertEquals(1, tkvs.GetSegment(trip, 0, segment));
        String[] s = reference.get("segment0").split("\\|", -1);
        assertEquals(s[0], segment.stateAbbrev);
        assertEquals(Integer.parseInt(s[1]), segment.toll);
        assertEquals(s[2], segment.dir);
        assertEquals(s[3], segment.route);
        assertEquals(Integer.parseInt(s[4]), segment.miles);
        assertEquals(Integer.parseInt(s[5]), segment.minutes);
        assertEquals(s[6], segment.interchange);
        TKVSLegInfo leg = new TKVSLegInfo();
        assertEquals(1, tkvs.GetLegInfo(trip, 0, leg));
        assertEquals(reference.get("leg0"),
                     String.format("%.3f|%.3f|%.3f", leg.legMiles, leg.totMiles, leg.legHours));
        assertEquals(-1, tkvs.GetLegInfo(trip, 5, leg));
        // No record, or an object of another class: the call's answer, no exception and no crash.
        assertEquals(1, tkvs.GetSegment(trip, 0, null));
        assertEquals(1, tkvs.GetSegment(trip, 0, "not a segment"));
        assertEquals(1, tkvs.GetLegInfo(trip, 0, new TKVSRouteType()));
        tkvs.SetCalcTypeEx(trip, new TKVSSegment());

        long[] three = tkvs.CalcDistance3(server, "Chicago, IL", "St. Louis, MO", 0);
        String[] d = reference.get("distance3").split("\\|");
        assertArrayEquals(new long[] {Long.parseLong(d[0]), Long.parseLong(d[1])}, three);
        assertArrayEquals(new long[] {-1, -1}, tkvs.CalcDistance3(server, "Chicago, IL", "Nowhere, ZZ", 0));
        long[] air = tkvs.CalcDistance3(server, "Chicago, IL", "St. Louis, MO", 4);
        assertTrue("a straight-line distance", air[0] > 0);
        assertEquals("no driving time on the air route type", 0, air[1]);
        assertEquals(ref("points"), tkvs.NumLatLongsEnRoute(trip, false));
        double[] points = tkvs.LatLongsEnRoute(trip, tkvs.NumLatLongsEnRoute(trip, false), false);
        assertEquals(2 * ref("points"), points.length);
        assertEquals(41.88, points[1], 0.2);
        assertEquals(0, tkvs.LatLongsEnRoute(trip, -1, false).length);
        assertEquals(0, tkvs.LatLongsEnRoute(trip, 1L << 40, false).length);
        assertEquals(ref("airDist"), tkvs.AirDistToRte(trip, "Peoria, IL", 0));
        tkvs.DeleteTrip(trip);
        assertEquals(-1, tkvs.Calculate(trip));
        assertEquals(107, tkvs.GetError());
    }

    @Test
    public void lookupsAndMatches() {
        long trip = tkvs.NewTrip(server);
        assertEquals(1, tkvs.CheckPlaceName(server, "Springfield, IL"));
        assertEquals(-1, tkvs.CheckPlaceName(server, ""));
        assertEquals(101, tkvs.GetError());
        int found = tkvs.Lookup(trip, "Springfield, MO", 0);
        assertTrue(found >= 1);
        assertEquals(found, tkvs.NumMatches(trip));
        StringBuffer match = new StringBuffer("previous text");
        int matchLength = tkvs.GetMatch(trip, 0, match);
        assertTrue(match.toString().contains("Springfield"));
        assertEquals("the old text is gone: " + match, matchLength, match.length());
        assertFalse(match.toString().contains("previous"));
        StringBuffer formatted = new StringBuffer();
        assertEquals(formatted.toString(), 256, tkvs.GetFmtMatch(trip, 0, formatted, 5, 20, 10));
        StringBuffer street = new StringBuffer("x"), city = new StringBuffer(), state = new StringBuffer(),
                     zip = new StringBuffer(), county = new StringBuffer();
        assertEquals(1, tkvs.GetFmtMatch2(trip, 0, street, city, state, zip, county));
        assertEquals("Springfield", city.toString());
        assertEquals(2, state.length());
        assertEquals(-1, tkvs.GetFmtMatch2(trip + 1000, 0, street, city, state, zip, county));
        assertEquals("a failed call empties the buffers", "", city.toString());
        StringBuffer position = new StringBuffer();
        assertTrue(tkvs.CityToLatLong(server, "Dallas, TX", position) > 0);
        StringBuffer place = new StringBuffer();
        assertTrue(tkvs.LatLongToCity(server, position.toString(), place) > 0);
        assertTrue(place.toString().contains("TX"));
        assertTrue(tkvs.AddressToLatLong(server, "Dallas, TX", position) > 0);
        assertTrue(tkvs.LatLongToAddress(server, "32.78N,96.80W", place) > 0);
        assertEquals(-1, tkvs.AddressToLatLong(server, "", place));
        assertEquals(101, tkvs.GetError());
        assertEquals("", place.toString());
        assertTrue(tkvs.LocRadLookup(trip, "Dallas, TX", 25, true, false, false, false, 0) > 1);
        StringBuffer item = new StringBuffer();
        assertTrue(tkvs.GetLocRadItem(trip, 0, item) > 0);
        assertEquals(1, tkvs.AddStop(trip, "Dallas, TX"));
        StringBuffer stop = new StringBuffer("old");
        assertTrue(tkvs.GetStop(trip, 0, stop) > 0);
        assertEquals(-1, tkvs.GetStop(trip, 9, stop));
        assertEquals("", stop.toString());
        assertEquals(0, tkvs.GetStopType(trip, 0));
        assertEquals(-1, tkvs.GetStopType(trip, 9));
        assertEquals(1, tkvs.DeleteStop(trip, 0));
        tkvs.ClearStops(trip);
        assertEquals(0, tkvs.NumStops(trip));
        tkvs.DeleteTrip(trip);
    }

    @Test
    public void optionsAndRouteTypes() {
        long trip = chicagoDallas();
        tkvs.SetCalcType(trip, 1);
        assertEquals(1, tkvs.GetCalcType(trip));
        TKVSRouteType type = new TKVSRouteType();
        assertTrue(tkvs.GetCalcTypeEx(trip, type) > 0);
        TKVSRouteType set = new TKVSRouteType();
        set.rtType = 1;
        set.optFlags = 0x100;
        tkvs.SetCalcTypeEx(trip, set);
        TKVSRouteType read = new TKVSRouteType();
        assertEquals(0x101, tkvs.GetCalcTypeEx(trip, read));
        assertEquals(1, read.rtType);
        assertEquals(0x100, read.optFlags);
        tkvs.SetCalcTypeEx(trip, null);
        tkvs.SetOptions(trip, 1 | 8);
        assertEquals(1 | 8, tkvs.GetOptions(trip));
        tkvs.SetBreakHours(trip, 90);
        tkvs.SetBreakWaitHours(trip, 30);
        tkvs.SetBorderWaitHours(trip, 15);
        assertEquals(90, tkvs.GetBreakHours(trip));
        assertEquals(30, tkvs.GetBreakWaitHours(trip));
        assertEquals(15, tkvs.GetBorderWaitHours(trip));
        tkvs.SetCost(trip, 125);
        assertEquals(125, tkvs.GetCost(trip));
        tkvs.SetKilometers(trip);
        assertEquals(0, tkvs.GetOptions(trip) & 1);
        tkvs.SetMiles(trip);
        tkvs.SetBordersOpen(trip, true);
        tkvs.SetShowFerryMiles(trip, true);
        tkvs.SetHubMode(trip, false);
        tkvs.SetResequence(trip, true);
        tkvs.SetOnRoad(trip, true);
        tkvs.SetCustomMode(trip, false);
        tkvs.SetAlphaOrder(trip, true);
        tkvs.SetVehicleType(trip, true);
        tkvs.SetRoadNameOnly(trip, false);
        tkvs.SetRouteLevel(trip, false);
        tkvs.TranslateAlias(trip, true);
        tkvs.SetTollMode(trip, 1);
        tkvs.SetHazOption(trip, 0);
        tkvs.SetExchRate(trip, 135);
        assertEquals(0, tkvs.SetNLAbbreviation(trip, "MX"));
        tkvs.SetOldMode(trip, true);
        tkvs.ConvertLLToPlace(trip, false);
        assertEquals(0, tkvs.SetOldModeForRegion(server, "NA", true));
        assertEquals(0, tkvs.SetLoaded(trip, 0, true));
        tkvs.Defaults(trip);
        assertTrue(tkvs.Calculate(trip) > 0);
        assertTrue(tkvs.GetToll(trip) >= 0);
        assertTrue(tkvs.GetTollBreakdown(trip, 3, "") >= 0);
        assertTrue(tkvs.CalcTrip(trip, "Chicago, IL", "St. Louis, MO") > 0);
        assertTrue(tkvs.CalcDistance(server, "Chicago, IL", "St. Louis, MO") > 0);
        assertTrue(tkvs.CalcDistance2(server, "Chicago, IL", "St. Louis, MO", 4) > 0);
        assertTrue(tkvs.CalcDistToRoute(trip, "Springfield, IL") >= 0);
        StringBuffer text = new StringBuffer();
        assertTrue(tkvs.GetLocAtMiles(trip, 500, text) > 0);
        assertTrue(tkvs.GetLocAtMinutes(trip, 60, text) > 0);
        assertTrue(tkvs.LatLongAtMiles(trip, 500, text, true) > 0);
        assertTrue(tkvs.LatLongAtMinutes(trip, 60, text, false) > 0);
        assertTrue(tkvs.AFLinks(trip, true) >= 0);
        assertEquals(-1, tkvs.AFLinks(trip + 1000, true));
        assertTrue(tkvs.Optimize(trip) >= -1);
        assertEquals(-1, tkvs.NumRptLines(trip + 1000, 1));
        tkvs.DeleteTrip(trip);
    }

    @Test
    public void serverRegionsErrorsAndLists() {
        assertEquals(1, tkvs.IsValid(server));
        assertEquals(0, tkvs.IsValid(1));
        assertTrue(tkvs.NumRegions(server) >= 1);
        StringBuffer name = new StringBuffer();
        assertEquals(0, tkvs.GetRegionName(server, 0, name));
        assertTrue(name.length() > 0);
        StringBuffer region = new StringBuffer();
        assertTrue(tkvs.GetDefaultRegion(region) >= 0);
        assertEquals("NA", region.toString());
        assertEquals(0, tkvs.SetDefaultRegion("NA"));
        assertEquals(-1, tkvs.SetDefaultRegion(null));
        long trip = tkvs.NewTripWithRegion(server, "NA");
        assertTrue(trip > 0);
        tkvs.DeleteTrip(trip);
        // Only the low 32 bits of a trip id count, whatever the high ones say about its sign.
        for (long high : new long[] {0x0000000100000000L, 0xFFFFFFFF00000000L}) {
            long other = tkvs.NewTrip(server);
            assertEquals(0, tkvs.NumStops(other | high));
            tkvs.DeleteTrip(other | high);
            assertEquals(-1, tkvs.NumStops(other));
            assertEquals(107, tkvs.GetError());
        }
        StringBuffer text = new StringBuffer("kept");
        assertTrue(tkvs.GetErrorString(113, text) > 0);
        assertTrue(text.toString().startsWith("Invalid place name"));
        assertTrue(tkvs.About("ProductName", text) > 0);
        StringBuffer untouched = new StringBuffer("kept");
        assertEquals(0, tkvs.About("NoSuchEntry", untouched));
        assertEquals("kept", untouched.toString());
        int level = tkvs.GetDebug();
        tkvs.SetDebug(level);
        assertEquals(32, tkvs.NumTollDiscounts(server));
        assertTrue(tkvs.GetTollDiscountName(server, 24, text) > 0);
        assertTrue(tkvs.NumPOICategories(server) >= 0);
        tkvs.POICategoryName(server, 0, text);
        tkvs.SetExactLevel(server, 2);
        assertEquals(2, tkvs.GetExactLevel(server));
        assertEquals(-1, tkvs.AFLoad(server, "/nonexistent"));
        assertEquals(-1, tkvs.AFLoadForRegion(server, "/nonexistent", "NA"));
        assertTrue(tkvs.AFSave(server) >= 0);
        assertTrue(tkvs.AFSaveForRegion(server, "NA") >= 0);
        assertTrue("a StringBuffer argument may be null", tkvs.GetStop(chicagoDallas(), 0, null) > 0);
    }

    // Texts cross the boundary as UTF-8 both ways: accented place names are found and come back whole; a character
    // outside the 16-bit range matches nothing; a null text is the C function's null argument, never a crash.
    @Test
    public void accentedNamesAndNullTexts() {
        long trip = tkvs.NewTrip(server);
        for (String name : new String[] {"Montr\u00e9al, QC", "Trois-Rivi\u00e8res, QC", "Qu\u00e9bec, QC"}) {
            assertEquals(name, 1, tkvs.Lookup(trip, name, 0));
            StringBuffer match = new StringBuffer();
            assertEquals("its bytes, not its characters", name.getBytes(StandardCharsets.UTF_8).length,
                         tkvs.GetMatch(trip, 0, match));
            assertEquals(name, match.toString());
            StringBuffer position = new StringBuffer();
            assertTrue(name, tkvs.CityToLatLong(server, name, position) > 0);
        }
        StringBuffer match = new StringBuffer();
        assertEquals(1, tkvs.Lookup(trip, "Montreal, QC", 0));
        tkvs.GetMatch(trip, 0, match);
        assertEquals("Montr\u00e9al, QC", match.toString());
        assertEquals(0, tkvs.Lookup(trip, "Dallas, TX\uD83D\uDE00", 0));
        assertEquals(113, tkvs.GetError());
        assertEquals(1, tkvs.AddStop(trip, "Montr\u00e9al, QC"));
        assertEquals(1, tkvs.AddStop(trip, "Dallas, TX"));
        assertTrue(tkvs.Calculate(trip) > 0);
        StringBuffer line = new StringBuffer();
        tkvs.GetRptLine(trip, 1, 2, line);
        assertTrue(line.toString(), line.toString().startsWith("Montr\u00e9al, QC\t"));

        String none = null;
        StringBuffer kept = new StringBuffer("kept");
        assertEquals(-1, tkvs.AddStop(trip, none));
        assertEquals(-1, tkvs.Lookup(trip, none, 0));
        assertEquals(-1, tkvs.CheckPlaceName(server, none));
        assertEquals(-1, tkvs.CalcDistance(server, none, "Dallas, TX"));
        assertArrayEquals(new long[] {-1, -1}, tkvs.CalcDistance3(server, "Chicago, IL", none, 0));
        assertEquals(-1, tkvs.CalcTrip(trip, none, none));
        assertEquals(-1, tkvs.AirDistToRte(trip, none, 0));
        assertEquals(-1, tkvs.CalcDistToRoute(trip, none));
        assertEquals(-1, tkvs.LocRadLookup(trip, none, 5, true, false, false, false, 0));
        assertEquals(-1, tkvs.CityToLatLong(server, none, kept));
        assertEquals("", kept.toString());
        assertEquals(-1, tkvs.About(none, kept));
        long other = tkvs.NewTripWithRegion(server, none);
        assertTrue("no region is the default region", other > 0);
        tkvs.DeleteTrip(other);
        tkvs.DeleteTrip(trip);
    }

    @Test
    public void closingAndOpeningAgain() {
        assertEquals(10000, tkvs.OpenServer(0, 0));
        assertEquals(1, tkvs.CloseServer(10000));
        assertEquals(1, tkvs.IsValid(server));
        assertEquals(0, tkvs.CloseServer(12345));
    }

    // Every method on a trip that does not exist: its failure value, code 107, no exception.
    @Test
    public void everyTripMethodOnAMissingTrip() {
        final long none = 0x7fff0000L;
        StringBuffer text = new StringBuffer("kept?");
        Runnable[] calls = {
            () -> assertEquals(-1, tkvs.Calculate(none)), () -> assertEquals(-1, tkvs.GetDuration(none)),
            () -> assertEquals(-1, tkvs.GetToll(none)), () -> assertEquals(-1, tkvs.GetOptions(none)),
            () -> assertEquals(-1, tkvs.GetBreakHours(none)), () -> assertEquals(-1, tkvs.GetBreakWaitHours(none)),
            () -> assertEquals(-1, tkvs.GetBorderWaitHours(none)), () -> assertEquals(-1, tkvs.Optimize(none)),
            () -> assertEquals(-1, tkvs.NumStops(none)), () -> assertEquals(-1, tkvs.GetNumSegments(none)),
            () -> assertEquals(-1, tkvs.GetCalcType(none)), () -> assertEquals(-1, tkvs.GetCost(none)),
            () -> assertEquals(-1, tkvs.NumLegs(none)), () -> assertEquals(-1, tkvs.AddStop(none, "Dallas, TX")),
            () -> assertEquals(-1, tkvs.CalcDistToRoute(none, "Dallas, TX")),
            () -> assertEquals(-1, tkvs.SetNLAbbreviation(none, "MX")),
            () -> assertEquals(-1, tkvs.Lookup(none, "Dallas, TX", 0)),
            () -> assertEquals(-1, tkvs.AirDistToRte(none, "Dallas, TX", 0)),
            () -> assertEquals(-1, tkvs.GetTollBreakdown(none, 1, "")),
            () -> assertEquals(-1, tkvs.CalcTrip(none, "Chicago, IL", "Dallas, TX")),
            () -> assertEquals(-1, tkvs.LocRadLookup(none, "Dallas, TX", 5, true, false, false, false, 0)),
            () -> assertEquals(-1, tkvs.DeleteStop(none, 0)), () -> assertEquals(-1, tkvs.NumRptBytes(none, 1)),
            () -> assertEquals(-1, tkvs.NumHTMLRptBytes(none, 0)), () -> assertEquals(-1, tkvs.SetLoaded(none, 0, true)),
            () -> assertEquals(-1, tkvs.GetStop(none, 0, text)), () -> assertEquals(-1, tkvs.GetMatch(none, 0, text)),
            () -> assertEquals(-1, tkvs.GetLocRadItem(none, 0, text)),
            () -> assertEquals(-1, tkvs.GetRptLine(none, 1, 0, text)),
            () -> assertEquals(-1, tkvs.GetFmtMatch(none, 0, text, 5, 10, 5)),
            () -> assertEquals(-1, tkvs.GetLocAtMiles(none, 10, text)),
            () -> assertEquals(-1, tkvs.GetLocAtMinutes(none, 10, text)),
            () -> assertEquals(-1, tkvs.LatLongAtMiles(none, 10, text, true)),
            () -> assertEquals(-1, tkvs.LatLongAtMinutes(none, 10, text, true)),
            () -> assertEquals(-1, tkvs.GetStopType(none, 0)),
            () -> assertEquals(-1, tkvs.GetRpt(none, 1, text)), () -> assertEquals(-1, tkvs.GetHTMLRpt(none, 0, text)),
            () -> assertEquals(-1, tkvs.GetSegment(none, 0, new TKVSSegment())),
            () -> assertEquals(-1, tkvs.GetLegInfo(none, 0, new TKVSLegInfo())),
            () -> assertEquals(-1, tkvs.GetCalcTypeEx(none, new TKVSRouteType())),
            () -> assertEquals(-1, tkvs.NumLatLongsEnRoute(none, false)),
            () -> assertEquals(-1, tkvs.AFLinks(none, false)),
            () -> tkvs.DeleteTrip(none), () -> tkvs.ClearStops(none), () -> tkvs.SetKilometers(none),
            () -> tkvs.SetMiles(none), () -> tkvs.Defaults(none), () -> tkvs.SetBordersOpen(none, true),
            () -> tkvs.SetShowFerryMiles(none, true), () -> tkvs.SetHubMode(none, true),
            () -> tkvs.SetResequence(none, true), () -> tkvs.SetOnRoad(none, true), () -> tkvs.SetCustomMode(none, true),
            () -> tkvs.SetAlphaOrder(none, true), () -> tkvs.SetVehicleType(none, true),
            () -> tkvs.SetRoadNameOnly(none, true), () -> tkvs.SetRouteLevel(none, true),
            () -> tkvs.TranslateAlias(none, true), () -> tkvs.SetCalcType(none, 1), () -> tkvs.SetCost(none, 1),
            () -> tkvs.SetTollMode(none, 1), () -> tkvs.SetHazOption(none, 1), () -> tkvs.SetOptions(none, 1),
            () -> tkvs.SetBreakHours(none, 1), () -> tkvs.SetBreakWaitHours(none, 1),
            () -> tkvs.SetBorderWaitHours(none, 1), () -> tkvs.SetExchRate(none, 1),
            () -> tkvs.SetCalcTypeEx(none, new TKVSRouteType()),
        };
        for (int i = 0; i < calls.length; ++i) {
            calls[i].run();
            assertEquals("call " + i, 107, tkvs.GetError());
        }
        double[] points = tkvs.LatLongsEnRoute(none, 3, false);
        assertArrayEquals(new double[6], points, 0.0);
        assertEquals(107, tkvs.GetError());
    }
}
