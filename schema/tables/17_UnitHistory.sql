-- The fleet history of the units: from AssignmentDate on, the unit belongs to FleetName (NULL: to no fleet).
-- Record numbers are given by the program, each new row the greatest so far plus 1.
create table UnitHistory (
    RecordNumber integer not null primary key,
    UnitID varchar(20) not null,
    AssignmentDate date,
    FleetName varchar(19)
);
create index UnitHistoryUnit on UnitHistory (UnitID, AssignmentDate);
