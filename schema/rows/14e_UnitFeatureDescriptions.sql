-- Equipment a unit may carry.
insert into UnitFeatureDescriptions (Description) values
    ('Air Conditioning'), ('Auxiliary Power Unit'), ('Electronic Logging Device'), ('GPS Tracking'),
    ('Lift Axle'), ('Power Take-Off'), ('Refrigeration Unit'), ('Sleeper Cab');
