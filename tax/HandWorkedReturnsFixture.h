// The fixture of the returns worked out by hand and filed from the real main window's Tax Forms: a line of the
// return as worked by hand, and the comparison of a filled form's schedule with the hand lines.
#pragma once

#include "tax/BookFormSheet.h"
#include "tax/FleetReturnsFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace taxtest {

// A line of the return as worked by hand: every mile, the taxable miles, the taxable, tax-paid and net gallons
// (litres), the rate, the tax and the interest of a return filed late (the jurisdiction's tax and surcharge
// together; on the line itself or on its surcharge line, as the form lays it).
struct HandLine {
    const char* code;
    const char* fuel;
    bool surcharge;
    double distance, taxableDistance, taxableFuel, taxPaid, netFuel, rate, tax;
};

class HandWorkedReturnsTest : public taxtest::FleetReturnsTest {
protected:
    // The Ohio-based fleet of the first quarter 2026 worked by hand below: two diesel tractors and a gasoline
    // straight truck, their trips and purchases.
    void AddTwoFuelFleet() {
        AddUnit({.id = "D1"});
        AddUnit({.id = "D2"});
        AddUnit({.id = "G1", .gross = 33000, .combined = 0, .axles = 3, .fuel = "Gasoline", .type = "Straight Truck"});
        AddTrip("D1", "D1");
        AddTrip("D2", "D2");
        AddTrip("G1", "G1");
        AddLeg({.trip = "D1", .jurisdiction = "OH", .date = "2026-01-05", .nonToll = 2105.2});
        AddLeg({.trip = "D1", .jurisdiction = "OH", .date = "2026-01-06", .nonToll = 150, .taxable = 'N'});
        AddLeg({.trip = "D1", .jurisdiction = "KY", .date = "2026-01-07", .nonToll = 1234});
        AddLeg({.trip = "D1", .jurisdiction = "VA", .date = "2026-01-08", .nonToll = 812});
        AddLeg({.trip = "D1", .jurisdiction = "DC", .date = "2026-01-08", .nonToll = 37});
        AddLeg({.trip = "D1", .jurisdiction = "PA", .date = "2026-01-09", .toll = 700, .nonToll = 500});
        AddLeg({.trip = "D2", .jurisdiction = "OH", .date = "2026-02-02", .nonToll = 2105.2});
        AddLeg({.trip = "D2", .jurisdiction = "IL", .date = "2026-02-03", .nonToll = 2905});
        AddLeg({.trip = "D2", .jurisdiction = "IN", .date = "2026-02-04", .nonToll = 640.5});
        AddLeg({.trip = "D2", .jurisdiction = "OK", .date = "2026-02-05", .nonToll = 500});
        AddStop({.trip = "D1", .jurisdiction = "OH", .date = "2026-01-05", .gallons = 200.4});
        AddStop({.trip = "D1", .jurisdiction = "VA", .date = "2026-01-08", .gallons = 50});
        AddStop({.trip = "D2", .jurisdiction = "OK", .date = "2026-02-05", .gallons = 800});
        AddStop({.trip = "D2", .jurisdiction = "OK", .date = "2026-02-06", .gallons = 600});
        AddStop({.trip = "D2", .jurisdiction = "IN", .date = "2026-02-04", .gallons = 60});
        AddLeg({.trip = "G1", .jurisdiction = "OH", .date = "2026-03-02", .nonToll = 1000});
        AddLeg({.trip = "G1", .jurisdiction = "IL", .date = "2026-03-03", .nonToll = 800});
        AddLeg({.trip = "G1", .jurisdiction = "KY", .date = "2026-03-04", .nonToll = 200});
        AddLeg({.trip = "G1", .jurisdiction = "PA", .date = "2026-03-05", .nonToll = 123});
        AddStop({.trip = "G1", .jurisdiction = "OH", .date = "2026-03-02", .gallons = 150});
        AddStop({.trip = "G1", .jurisdiction = "IL", .date = "2026-03-03", .gallons = 80.5});
        AddStop({.trip = "G1", .jurisdiction = "OK", .date = "2026-03-06", .gallons = 70});
    }
    // The schedule's column headed by one of these texts on the row of the "Juris-diction" heading (Quebec's form:
    // "Jurisdiction", its names before the "Code" column); 0 when none.
    static int Column(platform::ss::Book& book, std::initializer_list<const char*> headings) {
        for (int r = 1; r <= book.GetLastRow(); ++r) {
            if (book.GetTextRC(r, 1) != "Juris-diction" && book.GetTextRC(r, 1) != "Jurisdiction") continue;
            for (int c = 1; c <= book.GetLastCol(); ++c)
                for (const char* heading : headings)
                    if (book.GetTextRC(r, c) == heading) return c;
            return 0;
        }
        return 0;
    }
    static long long Cents(double value) { return std::llround(value * 100); }

    // Tax Forms files the quarter's return of 2026 for `base` from the main window: no box comes up, and the form
    // titled `form`, when it opens, is dated as filed on its due date. Null when the form did not open.
    platform::ss::Book* FiledReturn(int quarterIndex, const char* base, const char* form) {
        OpenForms(quarterIndex, "2026", {base});
        EXPECT_TRUE(boxes.Shown().empty());
        platform::ss::Book* book = Form(form);
        if (book) {
            BookFormSheet sheet(*book);
            FiledOnTheDueDate(sheet);
        }
        return book;
    }

    // Compares every line of the form's schedule to the hand lines: each hand line is on the form with its
    // figures, and the form has no other line. Answers the rows of the lines, in the order of the hand lines.
    std::vector<int> ExpectLines(platform::ss::Book& book, const std::vector<HandLine>& hand) {
        const int code = Column(book, {"Juris-diction", "Code"}), fuel = Column(book, {"Fuel type"}),
                  dist = Column(book, {"Total miles", "Total kilometres"}),
                  net = Column(book, {"Taxable miles", "Taxable kilometres"}),
                  calc = Column(book, {"Taxable gallons", "Taxable litres"}),
                  paid = Column(book, {"Tax-paid gallons", "Tax-paid litres"}),
                  netFuel = Column(book, {"Net taxable gallons", "Net taxable litres"}),
                  rate = Column(book, {"Tax rate", "Tax rate ($/litre)"}), tax = Column(book, {"Tax (credit)"});
        EXPECT_TRUE(code && fuel && dist && net && calc && paid && netFuel && rate && tax);
        std::vector<int> rows(hand.size(), 0);
        std::set<std::string> listed;
        for (int row = 1; row <= book.GetLastRow(); ++row) {
            const std::string c = book.GetTextRC(row, code), f = book.GetTextRC(row, fuel);
            // Fuel types are codes of up to six letters (Virginia's natural gas "CNG-CN").
            if (c.size() != 2 || !std::isupper(static_cast<unsigned char>(c[0])) || f.empty() || f.size() > 6) continue;
            const bool surcharge = book.GetTextRC(row, dist) == "Surcharge";
            const std::string key = c + " " + f + (surcharge ? " surcharge" : "");
            EXPECT_TRUE(listed.insert(key).second) << key << " listed twice";
            size_t n = 0;
            while (n < hand.size() && !(c == hand[n].code && f == hand[n].fuel && surcharge == hand[n].surcharge)) ++n;
            if (n == hand.size()) {
                ADD_FAILURE() << "a line not worked by hand: " << key << " at row " << row;
                continue;
            }
            rows[n] = row;
            const HandLine& h = hand[n];
            SCOPED_TRACE(key);
            if (!surcharge) {
                EXPECT_DOUBLE_EQ(book.GetNumberRC(row, dist), h.distance);
                EXPECT_DOUBLE_EQ(book.GetNumberRC(row, net), h.taxableDistance);
                EXPECT_DOUBLE_EQ(book.GetNumberRC(row, paid), h.taxPaid);
            }
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, calc), h.taxableFuel);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, netFuel), h.netFuel);
            EXPECT_DOUBLE_EQ(book.GetNumberRC(row, rate), h.rate);
            EXPECT_EQ(Cents(book.GetNumberRC(row, tax)), Cents(h.tax));
        }
        for (size_t n = 0; n < hand.size(); ++n)
            EXPECT_NE(rows[n], 0) << hand[n].code << " " << hand[n].fuel << (hand[n].surcharge ? " surcharge" : "")
                                  << " is not on the return";
        return rows;
    }
    // The interest the form charges each jurisdiction and fuel type (its line and its surcharge line together).
    static double LineInterest(platform::ss::Book& book, const std::vector<HandLine>& hand,
                               const std::vector<int>& rows, const char* code, const char* fuel) {
        const int interest = Column(book, {"Interest"});
        double sum = 0;
        for (size_t n = 0; n < hand.size(); ++n)
            if (rows[n] && std::string(hand[n].code) == code && std::string(hand[n].fuel) == fuel)
                sum += book.GetNumberRC(rows[n], interest);
        return sum;
    }
};

}  // namespace taxtest
