-- The countries of the jurisdictions the program knows; the list offers them in this order.
insert into Countries (Name, SortOrder) values
    ('United States', 1),
    ('Canada', 2),
    ('Mexico', 3);
