-- Every state, province, territory and Mexican state the program knows, keyed by its code. The rows ship with the
-- database; the program writes only FuelAccountID and TaxCalcMethod.
create table Jurisdictions (
    Abbreviation varchar(4) not null primary key,
    Name varchar(40) not null default '',
    Address1 varchar(40) not null default '',
    Address2 varchar(40) not null default '',
    Address3 varchar(40) not null default '',
    Address4 varchar(40) not null default '',
    City varchar(30) not null default '',
    ZipCode varchar(10) not null default '',
    Country varchar(30) not null default '',
    TaxMember varchar(4) not null default 'None',
    PhoneNumber varchar(20) not null default '',
    FaxNumber varchar(20) not null default '',
    FuelAccountID varchar(30) not null default '',
    TaxCalcMethod varchar(3) not null default ''
);
