-- Staging copy of TripStops for moving quarters between databases: the same columns in the same order, the same links.
create table TripStops1 (
    TripNumber varchar(20) not null references Trips1 (Number) on delete cascade on update cascade,
    StopSequence smallint not null,
    Vendor varchar(39) not null default '',
    CityZip varchar(39) not null default '',
    Jurisdiction varchar(2) not null default '',
    StopType varchar(2) not null default 'FS',
    StopDate timestamp,
    Loaded varchar(1) not null default 'Y',
    Gallons double precision not null default 0,
    Cost double precision not null default 0,
    InvoiceNumber varchar(20) not null default '',
    VolumeUnits varchar(1) not null default 'G',
    Currency varchar(3) default 'US',
    ValidReceipt varchar(1) not null default 'Y',
    Taxable varchar(1) not null default 'Y',
    TaxPaid varchar(1) not null default 'Y',
    Bulk varchar(1) not null default 'N',
    CloseOutQuarter smallint,
    CloseOutYear smallint,
    DateImport timestamp,
    primary key (TripNumber, StopSequence)
);
