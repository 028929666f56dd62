-- Sub-fleets: one row per sub-fleet, naming the fleet directly above it.
create table FleetFamilies (
    FleetID varchar(19) not null primary key,
    ParentFleetID varchar(19) not null
);
