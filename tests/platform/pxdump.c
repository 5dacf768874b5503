/* pxdump: an independent reader of a Paradox table for the tests, over
 * pxlib alone. Prints the header facts, then one line per row with every
 * value (texts as hexadecimal bytes, so no code page is applied), and with
 * an index file the number of rows its level-1 entries cover.
 *   pxdump TABLE.db [INDEX.PX]                                            */
#include <paradox.h>

#include <stdio.h>
#include <stdlib.h>

static void PrintValue(pxdoc_t* px, const pxfield_t* field, const pxval_t* value) {
    if (value->isnull) {
        printf("null");
        return;
    }
    switch (field->px_ftype) {
    case pxfAlpha:
        printf("x");
        for (int i = 0; i < value->value.str.len; ++i)
            printf("%02x", (unsigned char)value->value.str.val[i]);
        break;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp: printf("%.17g", value->value.dval); break;
    default: printf("%ld", value->value.lval); break;
    }
    (void)px;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: pxdump TABLE.db [INDEX.PX]\n");
        return 2;
    }
    PX_boot();
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, argv[1]) < 0)
        return 1;
    pxhead_t* head = px->px_head;
    printf("filetype %d\nrecords %d\nautoinc %d\ncodepage %d\nblocksize %d\nkeyfields %d\ntablename %s\n",
           head->px_filetype, head->px_numrecords, head->px_autoinc, head->px_doscodepage, head->px_maxtablesize,
           head->px_primarykeyfields, head->px_tablename ? head->px_tablename : "");
    const int fields = PX_get_num_fields(px);
    pxfield_t* list = PX_get_fields(px);
    for (int row = 0; row < PX_get_num_records(px); ++row) {
        pxval_t** values = PX_retrieve_record(px, row);
        if (!values)
            return 1;
        printf("row");
        for (int i = 0; i < fields; ++i) {
            printf(" ");
            PrintValue(px, &list[i], values[i]);
            if (list[i].px_ftype == pxfAlpha && values[i]->value.str.val)
                px->free(px, values[i]->value.str.val);
            px->free(px, values[i]);
        }
        px->free(px, values);
        printf("\n");
    }
    if (argc > 2) {
        pxdoc_t* index = PX_new();
        if (PX_open_file(index, argv[2]) < 0 || PX_read_primary_index(index) < 0)
            return 1;
        const pxpindex_t* entries = (const pxpindex_t*)index->px_data;
        int covered = 0;
        for (int i = 0; i < index->px_datalen; ++i)
            if (entries[i].level == 1)
                covered += entries[i].numrecords;
        printf("index covers %d\n", covered);
        PX_close(index);
        PX_delete(index);
    }
    PX_close(px);
    PX_delete(px);
    return 0;
}
