-- The trips chosen under a selection code; a trip's rows go with its delete and follow a change of its number.
create table SelectedTrips (
    SelectionCode varchar(3) not null,
    TripNumber varchar(20) not null references Trips (Number) on delete cascade on update cascade,
    primary key (SelectionCode, TripNumber)
);
