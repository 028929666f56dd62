-- The value of one Canadian dollar in US dollars, per quarter.
create table ConversionRates (
    Year smallint not null,
    Quarter smallint not null,
    Rate double precision not null default 0,
    primary key (Year, Quarter)
);
