-- Codes that some jurisdictions' forms print beside a rate, per row kind (FormState), labelled jurisdiction and
-- quarter. Read only.
create table RateCodes (
    FormState varchar(6) not null,
    State varchar(4) not null,
    Quarter smallint not null,
    Year smallint not null,
    RateCode smallint not null default 0,
    primary key (FormState, State, Year, Quarter)
);
