-- The trips of a quarter moved into this database: the number each had in the database it came from and the
-- number it was given here (the same unless this database already held it). An archive cut short is undone by
-- taking these trips out of this database again, and nothing else.
create table ArchiveMoveTrips (
    OperationID varchar(40) not null,
    OriginalNumber varchar(20) not null,
    ArchiveNumber varchar(20) not null default '',
    primary key (OperationID, OriginalNumber)
);
