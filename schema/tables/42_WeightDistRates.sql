-- Weight-distance tax classes per period and jurisdiction: inclusive weight bounds in pounds and the tax per mile.
-- Special holds the class's calculation method (GWM, UWM, REG, RED) or, for Oregon's axle classes, the axle count;
-- Equip the unit type, Loaded the laden or unladen class and Toll whether toll distance is taxed (New York);
-- FuelType the fuel abbreviation (Kentucky). Read only.
create table WeightDistRates (
    Year smallint not null,
    Quarter smallint not null,
    Jurisdiction varchar(4) not null,
    LoLimit integer not null,
    HiLimit integer not null,
    Special varchar(4),
    Equip varchar(30),
    Loaded varchar(1),
    FuelType varchar(4),
    Toll varchar(1),
    Rate double precision not null default 0
);
create index WeightDistRatesPeriod on WeightDistRates (Jurisdiction, Year, Quarter);
