-- The options of one report selection code (a report code, or "RET" for the tax returns and tax rates). SortCode
-- is "DTE", "UNT", "TRP" or "JUR"; LateData1-3 are the late-data report's sections (NULL counts as "Y").
create table SelectionOptions (
    SelectionCode varchar(3) not null primary key,
    RestrictByDate varchar(1) not null default 'N',
    FromDate date,
    ToDate date,
    TaxQuarter smallint not null default 1,
    TaxYear smallint not null default 2026,
    RestrictByFleets varchar(1) not null default 'N',
    RestrictByUnits varchar(1) not null default 'N',
    RestrictByTrailers varchar(1) not null default 'N',
    RestrictByTrips varchar(1) not null default 'N',
    RestrictByJuris varchar(1) not null default 'N',
    UnitPageBreak varchar(1) not null default 'N',
    SortCode varchar(3) not null default '',
    DistUnitsReport varchar(1) not null default 'M',
    FuelUnitsReport varchar(1) not null default 'G',
    CurrencyUnitsRpt varchar(3) not null default 'US',
    Mileage double precision not null default 0,
    FileName varchar(255) not null default '',
    LateData1 varchar(1),
    LateData2 varchar(1),
    LateData3 varchar(1)
);
