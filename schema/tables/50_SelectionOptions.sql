-- The options of one report selection per code (a report code, or 'RET' for the tax return); 'Y' in a
-- RestrictBy column limits the selection to the rows chosen under the same code in the Selected tables.
create table SelectionOptions (
    SelectionCode varchar(3) not null primary key,
    TaxQuarter varchar(30) not null default '',
    TaxYear smallint not null default 0,
    RestrictByFleets varchar(1) not null default 'N',
    RestrictByUnits varchar(1) not null default 'N',
    RestrictByTrips varchar(1) not null default 'N',
    RestrictByTrailers varchar(1) not null default 'N'
);
