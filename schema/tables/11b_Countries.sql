-- The countries offered for the company's and the fleets' addresses, in the order they are offered. Read only.
create table Countries (
    Name varchar(30) not null primary key,
    SortOrder smallint not null default 0
);
