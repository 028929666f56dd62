-- Common trailer types.
insert into TrailerTypes (Description) values
    ('Dry Van'), ('Refrigerated'), ('Flatbed'), ('Step Deck'), ('Lowboy'), ('Tanker'), ('Dump'),
    ('Container Chassis'), ('Car Hauler'), ('Other');
