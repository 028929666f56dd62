-- Work table of the weight-distance data: distance per unit, weight class and loaded flag with the rate found.
-- Each connection fills a private copy of its own (see tax/TaxWorkTables.h); this table only gives it its shape.
create table WDTaxData (
    UnitID varchar(20),
    Type varchar(30),
    Weight integer,
    Axles integer,
    Loaded varchar(1),
    State varchar(4),
    Miles double precision,
    Rate double precision
);
