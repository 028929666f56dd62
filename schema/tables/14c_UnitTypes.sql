-- The vehicle types offered for a unit. Read only.
create table UnitTypes (
    Description varchar(30) not null primary key
);
