-- The features a unit has: FeatureCode is the 1-based position of the feature's description in the sorted list of
-- all UnitFeatureDescriptions.
create table UnitFeatures (
    UnitID varchar(20) not null,
    FeatureCode smallint not null,
    primary key (UnitID, FeatureCode)
);
