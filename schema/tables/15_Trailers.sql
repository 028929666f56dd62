-- The company's trailers, keyed by their number.
create table Trailers (
    Number varchar(20) not null primary key,
    Owner varchar(40) not null default '',
    ModelYear smallint not null default 0,
    Age varchar(1) not null default 'N',
    TrailerType varchar(30) not null default '',
    SerialNumber varchar(30) not null default '',
    LicensePlate varchar(20) not null default '',
    YearAcquired smallint not null default 0,
    PurchasePrice integer not null default 0,
    CostNew integer not null default 0
);
