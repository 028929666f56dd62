-- The trailer types offered for a trailer. Read only.
create table TrailerTypes (
    Description varchar(30) not null primary key
);
