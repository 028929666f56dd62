-- Common power-unit body types.
insert into UnitTypes (Description) values
    ('Tractor'), ('Straight Truck'), ('Bus'), ('Pickup'), ('Van'), ('Tow Truck'), ('Other');
