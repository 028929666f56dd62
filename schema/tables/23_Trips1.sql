-- Staging copy of Trips for moving quarters between databases: the same columns in the same order, the same links.
create table Trips1 (
    Number varchar(20) not null primary key,
    UnitID varchar(20) not null default '',
    FleetID varchar(19),
    Driver varchar(40) not null default '',
    Trailer varchar(20) not null default '',
    StartDate timestamp,
    EndDate timestamp,
    Origin varchar(60) not null default '',
    Destination varchar(60) not null default '',
    StartOdometer double precision not null default 0,
    CostFormula varchar(1) not null default 'P',
    BordersOpen varchar(1) not null default 'Y',
    DateImport timestamp,
    TripSource varchar(1) not null default 'M',
    UseTrakvel varchar(1) not null default 'Y'
);
