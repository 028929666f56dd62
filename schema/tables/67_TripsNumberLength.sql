-- The trip numbers by their length, then by the numbers themselves: the highest number after a prefix lies among
-- the longest numbers that begin with it, so that proposing a new trip number looks at a few of them, not at every
-- trip.
create index TripsNumberLength on Trips (length(Number), Number);
