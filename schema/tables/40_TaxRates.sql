-- Fuel-tax rates per quarter, jurisdiction and fuel type, in U.S. dollars per U.S. gallon; Surcharge 'Y' marks a
-- surcharge rate (or one that applies from a date inside the quarter) beside the quarter's rate 'N'.
create table TaxRates (
    Year smallint not null,
    Quarter smallint not null,
    Jurisdiction varchar(4) not null references Jurisdictions (Abbreviation),
    FuelAbbrev varchar(4) not null,
    Surcharge varchar(1) not null default 'N',
    TaxRate double precision not null default 0,
    primary key (Year, Quarter, Jurisdiction, FuelAbbrev, Surcharge)
);
