-- The layout version shipped with the program (filled in by the build).
insert into SystemVersion (Version) values ('@PRODUCT_VERSION_MAJOR@');
