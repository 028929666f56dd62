-- Work table of the tax base: distance of qualified vehicles per jurisdiction, fuel type and taxable flag. Each
-- connection fills a private copy of its own (see tax/TaxWorkTables.h); this table only gives it its shape.
create table TmpDist (
    State varchar(4),
    FuelType varchar(4),
    Taxable varchar(1),
    TollDist double precision,
    NonTollDist double precision
);
