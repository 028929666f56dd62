-- Fleets, known everywhere by their name.
create table Fleets (
    FleetName varchar(19) not null primary key,
    Active varchar(1) not null default 'Y',
    LicenseNumber varchar(20) not null default '',
    BaseJurisdiction varchar(2) not null default '',
    Description varchar(40) not null default '',
    Address1 varchar(40) not null default '',
    Address2 varchar(40) not null default '',
    City varchar(30) not null default '',
    Jurisdiction varchar(2) not null default '',
    ZipCode varchar(10) not null default '',
    Country varchar(30),
    FEIN varchar(20) not null default ''
);
