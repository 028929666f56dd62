-- Fuel-tax rates in U.S. dollars per gallon, one row per year, quarter, jurisdiction, fuel type and surcharge flag
-- (Surcharge 'Y': the surcharge rate, or the rate that applies from a date inside the quarter; 'N': the quarter's
-- rate).
create table TaxRates (
    Year smallint not null,
    Quarter smallint not null,
    Jurisdiction varchar(4) not null references Jurisdictions (Abbreviation),
    FuelAbbrev varchar(2) not null,
    Surcharge varchar(1) not null default 'N',
    TaxRate double precision not null default 0,
    primary key (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge)
);
