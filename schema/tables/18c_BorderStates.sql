-- The jurisdictions that share a border with each jurisdiction (shipped, read-only); the trip sheet warns when two
-- legs in a row are not neighbours. Border columns not needed are NULL.
create table BorderStates (
    Abbreviation varchar(4) not null primary key,
    Border1 varchar(4),
    Border2 varchar(4),
    Border3 varchar(4),
    Border4 varchar(4),
    Border5 varchar(4),
    Border6 varchar(4),
    Border7 varchar(4),
    Border8 varchar(4),
    Border9 varchar(4),
    Border10 varchar(4)
);
