-- The one row of system settings: the program version the database belongs to and the default units.
create table SystemSettings (
    ProductVersion varchar(10) not null default '',
    FuelUnitsDefault varchar(1) not null default 'G',
    BulkFuelDefault varchar(1) not null default 'N',
    DistUnitsDefault varchar(1) not null default 'M',
    TSDistOrOdom varchar(1) not null default 'D',
    BackUpReminder varchar(1) not null default 'N',
    BackUpWeekDay smallint not null default 1
);
