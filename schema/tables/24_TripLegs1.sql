-- Staging copy of TripLegs for moving quarters between databases: the same columns in the same order, the same links.
create table TripLegs1 (
    TripNumber varchar(20) not null references Trips1 (Number) on delete cascade on update cascade,
    LegSequence smallint not null,
    Jurisdiction varchar(2) not null default '',
    EnterDate timestamp,
    ExitOdometer double precision not null default 0,
    NonTollMiles double precision not null default 0,
    TollMiles double precision not null default 0,
    Loaded varchar(1) not null default 'Y',
    Taxable varchar(1) not null default 'Y',
    MajorHighways varchar(60) not null default '',
    PermitNumber varchar(20) not null default '',
    PermitCost double precision not null default 0,
    CloseOutQuarter smallint,
    CloseOutYear smallint,
    CloseOutWDMonth smallint,
    CloseOutWDYear smallint,
    DateImport timestamp,
    primary key (TripNumber, LegSequence)
);
