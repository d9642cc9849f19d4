-- The demo's stand-in for the ERP's purchasing side: it keeps BUYBILL_SUB.IN_QTY,
-- the quantity of an order line received so far, as receipt lines are stored,
-- changed and deleted. The module itself never writes IN_QTY; in a shop the ERP
-- does this, so this file is the demo's only, run after seed_demo.sql.
--
-- What counts:
--   * A receipt line counts against the order named by its own SOURCEID (every
--     line of a bill takes the header's order number when it is entered), not
--     the header's: the bill save deletes the header before its lines, so a
--     trigger on a deleted line could no longer find the header.
--   * It counts against the order's lines of the same PROD_ID. A product the
--     order does not carry counts against nothing.
--   * In base units, bought and gift together: QTY + give_qty of the receipt
--     line against QTY + GIVE_QTY of the order line, as the open-line test
--     IN_QTY < QTY + give_qty reads them.
--   * An order carrying the product on more than one line is filled line by
--     line in entry order, what is beyond the last line's quantity going to the
--     last line; taking back empties from the last line first. So the lines
--     always read as filled from the first, whatever order receipts came and
--     went in.
--
-- A changed line is taken back as it was and counted again as it is, so a save
-- that deletes and re-inserts a bill and one that updates its lines both leave
-- IN_QTY right. The triggers run with rights of their own: a clerk's account,
-- which may not update BUYBILL_SUB, still stores receipts.

SET TERM ^ ;

CREATE OR ALTER PROCEDURE TOVRA_DEMO_RECEIVE (
  ORDER_ID VARCHAR(20) CHARACTER SET BIG_5,
  PROD_ID VARCHAR(20) CHARACTER SET BIG_5,
  DELTA DOUBLE PRECISION)
AS
  DECLARE LEFT_QTY DOUBLE PRECISION;
  DECLARE STEP DOUBLE PRECISION;
  DECLARE CAP DOUBLE PRECISION;
  DECLARE GOT DOUBLE PRECISION;
  DECLARE K VARCHAR(20) CHARACTER SET BIG_5;
  DECLARE LAST_K VARCHAR(20) CHARACTER SET BIG_5;
BEGIN
  IF (ORDER_ID IS NULL OR TRIM(ORDER_ID) = '' OR PROD_ID IS NULL OR DELTA IS NULL OR DELTA = 0) THEN
    EXIT;
  IF (DELTA > 0) THEN
  BEGIN
    LEFT_QTY = DELTA;
    FOR SELECT KEYINTIME, COALESCE(QTY, 0) + COALESCE(GIVE_QTY, 0), COALESCE(IN_QTY, 0)
        FROM BUYBILL_SUB
        WHERE MASTERBILLID = :ORDER_ID AND PROD_ID = :PROD_ID
        ORDER BY KEYINTIME
        INTO :K, :CAP, :GOT
    DO
    BEGIN
      LAST_K = K;
      STEP = MINVALUE(LEFT_QTY, MAXVALUE(CAP - GOT, 0));
      IF (STEP > 0) THEN
      BEGIN
        UPDATE BUYBILL_SUB SET IN_QTY = COALESCE(IN_QTY, 0) + :STEP
          WHERE MASTERBILLID = :ORDER_ID AND KEYINTIME = :K;
        LEFT_QTY = LEFT_QTY - STEP;
      END
    END
    -- Received beyond the order: it stays on the record, on the last line.
    IF (LEFT_QTY > 0 AND LAST_K IS NOT NULL) THEN
      UPDATE BUYBILL_SUB SET IN_QTY = COALESCE(IN_QTY, 0) + :LEFT_QTY
        WHERE MASTERBILLID = :ORDER_ID AND KEYINTIME = :LAST_K;
  END
  ELSE
  BEGIN
    LEFT_QTY = -DELTA;
    FOR SELECT KEYINTIME, COALESCE(IN_QTY, 0)
        FROM BUYBILL_SUB
        WHERE MASTERBILLID = :ORDER_ID AND PROD_ID = :PROD_ID
        ORDER BY KEYINTIME DESC
        INTO :K, :GOT
    DO
    BEGIN
      STEP = MINVALUE(LEFT_QTY, MAXVALUE(GOT, 0));
      IF (STEP > 0) THEN
      BEGIN
        UPDATE BUYBILL_SUB SET IN_QTY = IN_QTY - :STEP
          WHERE MASTERBILLID = :ORDER_ID AND KEYINTIME = :K;
        LEFT_QTY = LEFT_QTY - STEP;
      END
    END
  END
END^

CREATE OR ALTER TRIGGER TOVRA_SUB_RECEIVES FOR TOVRA_SUB
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (NOT INSERTING) THEN
    EXECUTE PROCEDURE TOVRA_DEMO_RECEIVE(OLD.SOURCEID, OLD.PROD_ID,
      -(COALESCE(OLD.QTY, 0) + COALESCE(OLD.give_qty, 0)));
  IF (NOT DELETING) THEN
    EXECUTE PROCEDURE TOVRA_DEMO_RECEIVE(NEW.SOURCEID, NEW.PROD_ID,
      COALESCE(NEW.QTY, 0) + COALESCE(NEW.give_qty, 0));
END^

SET TERM ; ^

GRANT SELECT, UPDATE ON BUYBILL_SUB TO PROCEDURE TOVRA_DEMO_RECEIVE;
GRANT EXECUTE ON PROCEDURE TOVRA_DEMO_RECEIVE TO TRIGGER TOVRA_SUB_RECEIVES;

-- The seeded history was written before the triggers: an order line never counts
-- less received than the stored receipts naming it hold (the seeded receipt of
-- order 007 brought its first line's gift along with all but one pack).
SET TERM ^ ;

EXECUTE BLOCK
AS
  DECLARE ORDER_ID VARCHAR(20) CHARACTER SET BIG_5;
  DECLARE PROD_ID VARCHAR(20) CHARACTER SET BIG_5;
  DECLARE STORED DOUBLE PRECISION;
  DECLARE COUNTED DOUBLE PRECISION;
BEGIN
  FOR SELECT s.SOURCEID, s.PROD_ID, SUM(COALESCE(s.QTY, 0) + COALESCE(s.give_qty, 0))
      FROM TOVRA_SUB s
      WHERE s.SOURCEID <> '' AND EXISTS (SELECT 1 FROM BUYBILL_SUB b
        WHERE b.MASTERBILLID = s.SOURCEID AND b.PROD_ID = s.PROD_ID)
      GROUP BY s.SOURCEID, s.PROD_ID
      INTO :ORDER_ID, :PROD_ID, :STORED
  DO
  BEGIN
    SELECT SUM(COALESCE(IN_QTY, 0)) FROM BUYBILL_SUB
      WHERE MASTERBILLID = :ORDER_ID AND PROD_ID = :PROD_ID
      INTO :COUNTED;
    IF (STORED > COUNTED) THEN
      EXECUTE PROCEDURE TOVRA_DEMO_RECEIVE(:ORDER_ID, :PROD_ID, :STORED - :COUNTED);
  END
END^

SET TERM ; ^

COMMIT;
