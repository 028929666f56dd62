-- Work table of the tax base: rate, distance and tax-paid fuel per jurisdiction, fuel type and surcharge flag.
-- Each connection fills a private copy of its own (see tax/TaxWorkTables.h); this table only gives it its shape.
create table TaxData (
    State varchar(4),
    TaxMember varchar(4),
    FuelType varchar(4),
    TaxRate double precision,
    Surcharge varchar(1),
    TollDist double precision,
    NonTollDist double precision,
    TaxableDist double precision,
    BulkFuel double precision,
    DirectFuel double precision
);
