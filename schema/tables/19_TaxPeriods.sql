-- The four calendar quarters a return covers, with their first and last day as MM/DD.
create table TaxPeriods (
    Quarter smallint not null primary key,
    Description varchar(30) not null default '',
    StartDay varchar(5) not null default '',
    EndDay varchar(5) not null default ''
);
