-- The fleets chosen for a selection code: the chosen fleet (MainFleet 'Y') and its sub-fleets ('N').
create table SelectedFleets (
    SelectionCode varchar(3) not null,
    FleetID varchar(19) not null,
    MainFleet varchar(1) not null default 'N',
    primary key (SelectionCode, FleetID)
);
