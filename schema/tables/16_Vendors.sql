-- Fuel vendors, keyed by their ID; TripStops.Vendor names one.
create table Vendors (
    ID varchar(20) not null primary key
);
