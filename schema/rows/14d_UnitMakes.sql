-- Makers of heavy and medium trucks sold in North America.
insert into UnitMakes (Description) values
    ('Freightliner'), ('Ford'), ('GMC'), ('Hino'), ('International'), ('Isuzu'), ('Kenworth'), ('Mack'),
    ('Peterbilt'), ('Volvo'), ('Western Star'), ('Other');
