-- The jurisdictions in which a fleet is registered, with the fleet's license number as it was when the row was
-- written.
create table FleetRegistered (
    FleetID varchar(19) not null,
    Jurisdiction varchar(2) not null,
    LicenseNumber varchar(20) not null default '',
    primary key (FleetID, Jurisdiction)
);
