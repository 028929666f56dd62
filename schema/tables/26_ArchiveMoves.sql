-- One row per quarter moved into this database by an archive or a conversion, named by the operation's id in the
-- main database's Archives: an interrupted conversion is finished when its row is here, an interrupted archive
-- undone (ArchiveMoveTrips names its trips); either is forgotten when its row is not here.
create table ArchiveMoves (
    OperationID varchar(40) not null primary key,
    Year smallint not null default 0,
    Quarter smallint not null default 0
);
