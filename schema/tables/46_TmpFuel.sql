-- Work table of the tax base: fuel bought for qualified vehicles per jurisdiction, fuel type and flags. Each
-- connection fills a private copy of its own (see tax/TaxWorkTables.h); this table only gives it its shape.
create table TmpFuel (
    State varchar(4),
    FuelType varchar(4),
    Taxable varchar(1),
    TaxPaid varchar(1),
    Bulk varchar(1),
    Gallons double precision
);
