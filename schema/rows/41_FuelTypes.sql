-- The fuel types of the units, with the abbreviations of the rate tables and forms.
-- Written by tools/taxrows/make_tax_rows.py from tools/taxrows/data; do not edit by hand.
insert into FuelTypes (Abbreviation, Name) values
    ('D', 'Diesel'),
    ('G', 'Gasoline'),
    ('GH', 'Gasohol'),
    ('NG', 'Natural Gas'),
    ('P', 'Propane');
