-- One row per trip; its legs and stops follow a change of Number and go with its delete.
create table Trips (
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
create index TripsUnitStart on Trips (UnitID, StartDate);
create index TripsStart on Trips (StartDate);
