-- The one row of the person who prepares and signs the returns.
create table Preparer (
    Name varchar(40) not null default '',
    Title varchar(40) not null default '',
    PhoneNumber varchar(20) not null default ''
);
