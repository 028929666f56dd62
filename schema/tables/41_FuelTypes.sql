-- The fuel types a unit can burn: units store the Name, rates and forms the Abbreviation. Read only.
create table FuelTypes (
    Abbreviation varchar(4) not null primary key,
    Name varchar(20) not null unique
);
