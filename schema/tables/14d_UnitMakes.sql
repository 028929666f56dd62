-- The vehicle makes offered for a unit. Read only.
create table UnitMakes (
    Description varchar(30) not null primary key
);
