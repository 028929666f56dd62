-- The one row of the company whose returns are filed.
create table Company (
    Name varchar(40) not null default '',
    Address1 varchar(40) not null default '',
    Address2 varchar(40) not null default '',
    City varchar(30) not null default '',
    Jurisdiction varchar(2) not null default '',
    ZipCode varchar(10) not null default '',
    Country varchar(30) default 'United States',
    FEIN varchar(20) not null default ''
);
