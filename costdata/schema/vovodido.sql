-- "Archivi/VOVODIDO.mdb": the product database, as far as the tool reads it.
-- Types: INTEGER (32-bit), DOUBLE, CURRENCY (amount in units, read as ten-thousandths),
-- DATETIME (ISO-8601 text "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"), VARCHAR(n) (text; n is the
-- width the readers bind, less the terminator). Names in brackets keep blanks and digits.

-- Pages are 4 KiB, keyed or not; a keyed file is opened with the same cipher page size.
PRAGMA cipher_page_size = 4096;
PRAGMA page_size = 4096;

-- One row per company; COMPANY is not unique (the last row read wins).
CREATE TABLE [DBPASSWD] (
    COMPANY INTEGER NOT NULL,
    NOME VARCHAR(255),
    PREZZIPWD VARCHAR(255),
    MACCHINEPWD VARCHAR(255),
    PATH VARCHAR(255)
);
CREATE INDEX [DBPASSWD_COMPANY] ON [DBPASSWD] (COMPANY);
