-- The fleets (by name) chosen under a selection code.
create table SelectedFleets (
    SelectionCode varchar(3) not null,
    FleetID varchar(19) not null,
    primary key (SelectionCode, FleetID)
);
