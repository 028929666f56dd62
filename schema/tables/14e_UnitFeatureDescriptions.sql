-- The features a unit can have; their sorted order numbers the features of UnitFeatures. Read only.
create table UnitFeatureDescriptions (
    Description varchar(40) not null primary key
);
