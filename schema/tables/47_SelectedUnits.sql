-- The units chosen for a selection code.
create table SelectedUnits (
    SelectionCode varchar(3) not null,
    UnitID varchar(20) not null,
    primary key (SelectionCode, UnitID)
);
