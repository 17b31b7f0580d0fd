-- The two tables the Xpression output of Orvane writes, as Orvane expects
-- them. They belong to the Xpression graphics system's database; Orvane never
-- creates or alters them. Run this once on that database when the graphics
-- side has not created them yet, for example:
--
--   mariadb --defaults-file=FILE xpression < tools/xpression/xpression_tables.sql
--
-- Orvane's account there needs SELECT, INSERT, UPDATE and DELETE on both.
-- The tables must support transactions (InnoDB): every write of Orvane is one
-- transaction that is rolled back as a whole on a failure.

-- One row per event slot, keyed 1..6.
CREATE TABLE IF NOT EXISTS scoreboard (
  `position` INT NOT NULL,
  `program` VARCHAR(1) NULL,
  `compNum` INT NULL,
  `name` VARCHAR(45) NULL,
  `artistry` VARCHAR(6) NULL,
  `execution` VARCHAR(6) NULL,
  `difficulty` VARCHAR(6) NULL,
  `deduction` VARCHAR(6) NULL,
  `total` VARCHAR(7) NULL,
  `event` VARCHAR(10) NULL,
  `level` VARCHAR(10) NULL,
  `dbonus` VARCHAR(6) NULL,
  `ebonus` VARCHAR(6) NULL,
  PRIMARY KEY (`position`)
) ENGINE=InnoDB;

-- Eight rows per leader board (position 1..3, program 'A', rank 1..8).
CREATE TABLE IF NOT EXISTS leaderboard (
  `id` INT NOT NULL AUTO_INCREMENT,
  `position` INT NOT NULL,
  `program` VARCHAR(1) NOT NULL,
  `rank` INT NULL,
  `place` VARCHAR(3) NULL,
  `name` VARCHAR(45) NULL,
  `score` VARCHAR(7) NULL,
  `title1` VARCHAR(20) NULL,
  `title2` VARCHAR(10) NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB;
