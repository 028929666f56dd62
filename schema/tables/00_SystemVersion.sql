-- The layout version of the database (the program's major version); in the main database and every archive.
create table SystemVersion (
    Version varchar(10) not null default ''
);
