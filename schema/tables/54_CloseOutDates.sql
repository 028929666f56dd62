-- When each quarter was last closed out (its late data stamped), one row per year and quarter.
create table CloseOutDates (
    Year smallint not null,
    Quarter smallint not null,
    CDate timestamp,
    primary key (Year, Quarter)
);
